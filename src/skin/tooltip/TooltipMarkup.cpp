/*
 * Turns tooltip text with inline tags into a flat list of TooltipItem. MarkupReader scans the text
 * once: at each "<" it tries to read up to the next ">" as a tag and apply it, and when either
 * step fails the "<" is kept as a plain character. Style tags only change the current style_,
 * which every later item copies, so each item carries its whole style and drawing needs no tag
 * state. Characters in the same style merge into one text item, and colours given by value go
 * through ParseTooltipColor, which is also offered on its own.
 */
#include "skin/tooltip/TooltipMarkup.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace {

using plat::COLORREF;
using plat::RGB;

// The 16 basic colours that "cti" and "cbi" index.
constexpr COLORREF kBasicColors[16] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<int> ParseInt(std::string_view s, int base = 10)
{
    int value = 0;
    // The whole string must be the number, since from_chars stops at the first non-digit: "12px"
    // and an empty string give nullopt, and so does a value outside int's range.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// A size: pixels, or a percentage with a trailing "%".
bool ParseSize(std::string_view s, int& value, bool& percent)
{
    // Negative sizes fail, and sizes above 4096 are cut down rather than rejected. Example: "150%"
    // gives 150 with percent set, and "9000" gives 4096.
    percent = !s.empty() && s.back() == '%';
    if (percent)
        s.remove_suffix(1);
    const auto number = ParseInt(s);
    if (!number || *number < 0)
        return false;
    value = std::min(*number, 4096);
    return true;
}

struct Tag {
    bool closing = false;
    std::string name;
    std::string value;                          // after "="
    std::map<std::string, std::string> params;  // name=value pairs after the first word
};

// Reads the inside of "<...>"; false when it is not a tag's shape.
bool ParseTag(std::string_view inside, Tag& tag)
{
    if (!inside.empty() && inside.front() == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
    }
    // "a < b" is a comparison, not a tag.
    if (inside.empty() || inside.front() == ' ')
        return false;
    // Splits on spaces; runs of spaces make no empty words.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < inside.size()) {
        while (i < inside.size() && inside[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < inside.size() && inside[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(inside.substr(start, i - start));
    }
    if (words.empty())
        return false;
    // The first word is the name with an optional "=value"; "CT=#FF0000" gives name "ct" and value
    // "#FF0000". Only names and parameter keys are lower-cased, values keep their case.
    const std::size_t eq = words[0].find('=');
    tag.name = Lower(words[0].substr(0, eq));
    if (eq != std::string_view::npos)
        tag.value = std::string(words[0].substr(eq + 1));
    for (std::size_t w = 1; w < words.size(); ++w) {
        const std::size_t e = words[w].find('=');
        // Every later word must be key=value; a bare word means the whole text is not a tag.
        if (e == std::string_view::npos)
            return false;
        tag.params[Lower(words[w].substr(0, e))] = std::string(words[w].substr(e + 1));
    }
    return !tag.name.empty();
}

class MarkupReader {
public:
    std::vector<TooltipItem> Read(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '<') {
                // The first ">" after "<" ends the tag, so a value cannot hold ">". If reading or
                // applying fails, the "<" falls through as text and the scan resumes at the next
                // character, so the rest of the failed tag shows as text too.
                const std::size_t close = text.find('>', i + 1);
                Tag tag;
                if (close != std::string_view::npos && ParseTag(text.substr(i + 1, close - i - 1), tag) && Apply(tag)) {
                    i = close + 1;
                    continue;
                }
            }
            // Carriage returns are dropped, so CR LF makes a single break.
            if (c == '\n') {
                Push(TooltipItem::kBreak);
            } else if (c == '\t') {
                Push(TooltipItem::kTab);
            } else if (c != '\r') {
                AppendText(c);
            }
            ++i;
        }
        return std::move(items_);
    }

private:
    TooltipItem& Push(TooltipItem::Kind kind)
    {
        // Copies the current style so the new item keeps the open bold, colours and alignment.
        TooltipItem item = style_;
        item.kind = kind;
        items_.push_back(std::move(item));
        return items_.back();
    }

    void AppendText(char c)
    {
        // A character joins the last item only when that is text in exactly the current style, and
        // otherwise starts a new text item. Example: "a<b>b</b>c" gives three items: "a", bold "b"
        // and "c".
        TooltipItem& last = items_.empty() ? Push(TooltipItem::kText) : items_.back();
        const bool sameStyle = last.kind == TooltipItem::kText && last.bold == style_.bold && last.italic == style_.italic &&
                               last.underline == style_.underline && last.strike == style_.strike &&
                               last.color == style_.color && last.background == style_.background && last.align == style_.align;
        (sameStyle ? last : Push(TooltipItem::kText)).text += c;
    }

    static std::optional<COLORREF> IndexedColor(const std::string& value)
    {
        const auto index = ParseInt(value);
        // Only indexes 0 to 15 are accepted; anything else makes the tag show as text.
        if (!index || *index < 0 || *index >= 16)
            return std::nullopt;
        return kBasicColors[*index];
    }

    // Applies a known tag; false leaves it to be shown as text.
    bool Apply(const Tag& tag)
    {
        const std::string& n = tag.name;
        if (n == "b" || n == "i" || n == "u" || n == "s") {
            // An opening tag sets the flag and a closing one clears it; tags do not nest, so in
            // "<b><b>x</b>y" the y is not bold.
            bool& flag = n == "b" ? style_.bold : n == "i" ? style_.italic : n == "u" ? style_.underline : style_.strike;
            flag = !tag.closing;
            return true;
        }
        if (n == "ct" || n == "cti" || n == "cb" || n == "cbi") {
            // The second letter picks text ("ct", "cti") or background ("cb", "cbi"), and the
            // three-letter names are the indexed forms. A closing tag goes back to no colour of
            // its own, whatever was set before.
            std::optional<COLORREF>& target = n[1] == 't' ? style_.color : style_.background;
            if (tag.closing) {
                target.reset();
                return true;
            }
            const auto color = n.size() == 3 ? IndexedColor(tag.value) : ParseTooltipColor(tag.value);
            if (!color)
                return false;
            target = color;
            return true;
        }
        if (n == "al" || n == "al_l" || n == "al_c" || n == "al_r") {
            if (tag.closing) {
                style_.align = TooltipItem::kLeft;
                return true;
            }
            // For "al" the letter comes from the value, and for "al_l" and the like it is the
            // name's fourth character.
            const std::string which = n == "al" ? Lower(tag.value) : n.substr(3);
            if (which == "l")
                style_.align = TooltipItem::kLeft;
            else if (which == "c")
                style_.align = TooltipItem::kCenter;
            else if (which == "r")
                style_.align = TooltipItem::kRight;
            else
                return false;
            // Also re-aligns the last item when it is on the current line, so an alignment tag
            // right after a line's first item still sets that line's alignment.
            if (!items_.empty() && items_.back().kind != TooltipItem::kBreak)
                items_.back().align = style_.align;
            return true;
        }
        // None of the tags below have a closing form, so "</br>" and the like are shown as text.
        if (tag.closing)
            return false;
        if (n == "br" || n == "t") {
            Push(n == "br" ? TooltipItem::kBreak : TooltipItem::kTab);
            return true;
        }
        if (n == "hr") {
            TooltipItem rule = style_;
            rule.kind = TooltipItem::kRule;
            // A bare "hr" keeps the default full width; "hr=50%" is half the text width and
            // "hr=200" is 200 pixels.
            if (!tag.value.empty() && !ParseSize(tag.value, rule.ruleWidth, rule.rulePercent))
                return false;
            items_.push_back(rule);
            return true;
        }
        if (n == "img" || n == "bmp" || n == "icon" || n == "ilst")
            return ApplyImage(tag);
        return false;
    }

    bool ApplyImage(const Tag& tag)
    {
        TooltipItem image = style_;
        image.kind = TooltipItem::kImage;
        // An "ilst" value must be a non-negative cell index, and other image tags need a name; the
        // name is not looked up here.
        if (tag.name == "ilst") {
            const auto index = ParseInt(tag.value);
            if (!index || *index < 0)
                return false;
            image.listIndex = *index;
        } else {
            if (tag.value.empty())
                return false;
            image.image = tag.value;
        }
        // Only cx, cy and mask are accepted; any other parameter or a bad value rejects the whole
        // tag.
        for (const auto& [key, value] : tag.params) {
            if (key == "cx") {
                if (!ParseSize(value, image.cx, image.cxPercent))
                    return false;
            } else if (key == "cy") {
                if (!ParseSize(value, image.cy, image.cyPercent))
                    return false;
            } else if (key == "mask") {
                image.mask = ParseTooltipColor(value);
                if (!image.mask)
                    return false;
            } else {
                return false;
            }
        }
        items_.push_back(image);
        return true;
    }

    TooltipItem style_;
    std::vector<TooltipItem> items_;
};

}  // namespace

std::optional<plat::COLORREF> ParseTooltipColor(std::string_view value)
{
    // Example: "#FF8000" reads the six hex digits as 0xFF8000 and splits them into red 255, green
    // 128 and blue 0.
    if (value.size() == 7 && value[0] == '#') {
        const auto rgb = ParseInt(value.substr(1), 16);
        if (!rgb)
            return std::nullopt;
        return RGB((*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
    }
    // The comma form needs exactly three decimal parts from 0 to 255: "10,20,30" is accepted,
    // while "10,20" and "10,20,30,40" are not.
    if (value.find(',') != std::string_view::npos) {
        int parts[3];
        for (int& part : parts) {
            const std::size_t comma = value.find(',');
            const auto number = ParseInt(value.substr(0, comma));
            if (!number || *number < 0 || *number > 255)
                return std::nullopt;
            part = *number;
            value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
            if (&part != &parts[2] && comma == std::string_view::npos)
                return std::nullopt;
        }
        if (!value.empty())
            return std::nullopt;
        return RGB(parts[0], parts[1], parts[2]);
    }
    // A plain decimal is used unchanged as a COLORREF, limited to 24 bits.
    const auto number = ParseInt(value);
    if (!number || *number < 0 || *number > 0xFFFFFF)
        return std::nullopt;
    return static_cast<COLORREF>(*number);
}

std::vector<TooltipItem> ParseTooltipMarkup(std::string_view text)
{
    return MarkupReader().Read(text);
}
