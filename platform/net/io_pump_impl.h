#pragma once
// The pump's Asio context, for the translation units that put sockets on it (kept out of
// io_pump.h so that its callers do not compile Asio).

#include <boost/asio/io_context.hpp>

#include "platform/net/io_pump.h"

namespace platform::net {

struct IoPump::Impl {
  boost::asio::io_context io{1};
};

}  // namespace platform::net
