#pragma once
// A finished charge, as an analytics report would describe it.

#include <string>

#include "net/ChargeMallResponse.h"

namespace NetWorkPayC {

struct ChargeSuccInfo {
  NetWork::ChargeMallResponse::Commodity commodity;
  std::string order_id;
  double amount = 0;
  std::string revenue;
  std::string purchase_name;
  int isSendAdjustEvent = 0;
  double adjustAmount = 0;
  NetWork::ChargeMallResponse::Commodity recommend;
};

}  // namespace NetWorkPayC
