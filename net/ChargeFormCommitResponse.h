#pragma once
// The answer to a committed charge form: the envelope alone.

#include "net/Response.h"

namespace NetWork {

class ChargeFormCommitResponse : public Response {};

}  // namespace NetWork
