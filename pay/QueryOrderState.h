#pragma once
// The states of a payment-centre order, as its "status" reports them.

namespace NetWorkPayC {

enum class QueryOrderState {
  Creat = 0,
  Paying = 1,
  PayFailed = 2,
  PaySuccess = 3,
  PayBacking = 4,
  PayBacked = 5,
  PayCancel = 9,
};

}  // namespace NetWorkPayC
