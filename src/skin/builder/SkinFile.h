#pragma once

#include <memory>
#include <string_view>

#include "plat/sys/Result.h"

struct _tagXMLNode;

// The skin index: which description belongs to which dialog.
constexpr std::string_view kSkinIndexFile = "Skin.xml";

// An entry of the skin archive parsed as a skin file with the default parse options, its
// texts in the program's language (see SkinTexts.h), or why it cannot be had: missing (or
// not to be unpacked), empty, or where it does not parse.
plat::Result<std::shared_ptr<_tagXMLNode>> ReadSkinFile(std::string_view name);
