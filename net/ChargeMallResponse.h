#pragma once
// The backend's coin-pack list, and the pack record that travels along the whole purchase.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class ChargeMallResponse : public Response {
 public:
  struct Commodity {
    int32_t id = 0;
    std::string type;
    double amount = 0;
    std::optional<std::map<std::string, double>> extra_items;
    int32_t posision = 0;  // coins the pack grants
    std::optional<int32_t> first_buy;
    std::string productId;
    std::string productType;
    int32_t extra_recommend = 0;

    bool IsFirstBuy() const { return first_buy && *first_buy > 0; }
    bool UseChannelRecommend() const { return extra_recommend > 0; }
    double RewardCash() const { return Extra("1"); }
    double RewardDiamond() const { return Extra("2"); }
    double StartTime() const { return Extra("start_time"); }
    int32_t PackId() const { return WholePart(Extra("pack_id")); }
    int32_t CardNum() const { return WholePart(Extra("card_number")); }

   private:
    // The extra items are plain numbers from the server: one that does not fit reads as absent.
    static int32_t WholePart(double v) {
      if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
      return static_cast<int32_t>(v);
    }
    double Extra(const std::string& key) const {
      if (!extra_items) return 0;
      auto it = extra_items->find(key);
      return it == extra_items->end() ? 0 : it->second;
    }
  };
  struct Config {
    std::string diamond;
  };
  struct Data {
    std::vector<Commodity> list;
    Config config;
    std::vector<Commodity> season_card_list;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(ChargeMallResponse::Commodity, id, type, amount, extra_items, posision, first_buy, productId,
                    productType, extra_recommend)
KORVANE_JSON_RECORD(ChargeMallResponse::Config, diamond)
KORVANE_JSON_RECORD(ChargeMallResponse::Data, list, config, season_card_list)
KORVANE_JSON_RESPONSE(ChargeMallResponse, data)

}  // namespace NetWork
