#pragma once

#include <string>

#include "plat/ui/Types.h"

// Texts that travel with posted messages. A posted message may be dropped when its window
// goes before delivery, and it may cross threads: so it carries a token, never a pointer.
// The text waits here until the receiver takes it (or the process ends).
namespace posted_text {

// Keeps `text` and returns the token to post as wParam (never 0).
plat::WPARAM Keep(std::string text);
// The text of `token`, removed from the store; empty for 0 or a token already taken.
std::string Take(plat::WPARAM token);

}  // namespace posted_text
