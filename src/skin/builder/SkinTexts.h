#pragma once

#include <map>
#include <string>
#include <string_view>

struct _tagXMLNode;

// A skin's texts in another language: an optional entry "Texts.<language>.txt" of the skin
// ("Texts.en.txt", "Texts.zh.txt"), one line per text: the text as the descriptions have it,
// a tab, the text in that language ("\n" for a line feed). Lines starting with "#" and
// lines without a tab are comments. A skin without the entry shows its texts as written.
using SkinTexts = std::map<std::string, std::string, std::less<>>;

// The file name of the texts in `languageCode`.
std::string SkinTextsFile(std::string_view languageCode);

SkinTexts ParseSkinTexts(std::string_view text);

// The texts for the program's language, read from the skin archive; empty without the entry.
const SkinTexts& LoadSkinTexts();

// Replaces, in `node` and every element below it, each text attribute (captions, tooltips,
// tick labels) whose whole value `texts` has a line for.
void TranslateSkinTexts(_tagXMLNode& node, const SkinTexts& texts);
