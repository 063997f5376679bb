#pragma once

#include <string>
#include <string_view>

namespace sorvan {

// For any part of an address: every byte but a letter, a digit or one of "-_.~" is "%XX".
std::string percent_encode(std::string_view text);

// As a form's values are written: the same, but a space is "+".
std::string url_encode(std::string_view text);

// A "%" too near the end to start an escape is dropped.
std::string url_decode(std::string_view text);

}  // namespace sorvan
