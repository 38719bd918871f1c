// Loading a dialog's description and applying the attributes of its root element.
#include "plat/sys/Text.h"
#include "skin/SkinReport.h"
#include "skin/SkinValues.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/builder/SkinFile.h"
#include "skin/resources/CImageManager.h"
#include "skin/xml/XMLNode.h"

namespace {

using skin::NumberRange;

// Reads two numbers within range into field. If they cannot be read, field keeps its old value.
// The note from the reading is returned either way.
skin::Note ReadSize(plat::Size& field, std::string_view value, NumberRange range)
{
    const auto wh = skin::ReadNumbers(value, 2, range);
    if (wh.value)
        field = {(*wh.value)[0], (*wh.value)[1]};
    return wh.note;
}

// The numbers of `BackGroundOtherColor`: the rectangle, the gradient flag and the first
// colour; the long form adds the second colour, the direction and the flat percentages.
constexpr NumberRange kColorRectNumbers[] = {
    NumberRange::kCoordinate, NumberRange::kCoordinate, NumberRange::kCoordinate, NumberRange::kCoordinate,
    NumberRange::kAny,        NumberRange::kAny,        NumberRange::kAny,        NumberRange::kAny,
    NumberRange::kAny,        NumberRange::kAny,        NumberRange::kAny,        NumberRange::kAny,
    NumberRange::kPercent,    NumberRange::kPercent,
};
// The short form has four rectangle numbers, the gradient flag and three colour channels. The long
// form adds three more channels, the direction and two percentages, fourteen numbers in all.
constexpr std::size_t kShortColorRect = 8;
constexpr std::size_t kLongColorRect = std::size(kColorRectNumbers);

}  // namespace

// Reads the index, finds the description file for skinId, reads and keeps that description and
// applies its root attributes. Each failure before the description is read is reported and returns
// false, leaving the earlier description, pictures and colour rectangles as they were. A bad
// attribute is reported on its own and does not make the load fail.
bool CIDialogBuilder::LoadSkin(int skinId)
{
    const auto index = ReadSkinFile(kSkinIndexFile);
    if (!index) {
        skin::Report({kSkinIndexFile, {}}, index.Error() + "; no dialog has its skin");
        return false;
    }
    // FindXmlFileName returns an empty string both when no element has this WndControlID and when
    // the matching element has no XmlFileName.
    const std::string fileName = FindXmlFileName(skinId, **index);
    if (fileName.empty()) {
        skin::Report({kSkinIndexFile, {}},
                     "lists no XmlFileName for WndControlID " + std::to_string(skinId) + "; that dialog keeps no skin");
        return false;
    }
    const auto description = ReadSkinFile(fileName);
    if (!description) {
        skin::Report({fileName, {}}, description.Error() + "; the dialog keeps no skin");
        return false;
    }
    dialogXml_ = *description;
    descriptionFile_ = fileName;
    // A dialog shown again loads its skin again: its pictures and colour rectangles start anew.
    pictures_.clear();
    colorRects_.clear();
    // Each attribute report carries the file, the root element's name, the attribute's name and
    // its value.
    const std::string element = skin::ElementName(*dialogXml_);
    for (const auto& attribute : dialogXml_->attributes) {
        const skin::Note note = OnDialogAttribute(attribute->name, attribute->value);
        if (!note.empty())
            skin::Report({fileName, element, attribute->name, attribute->value}, note);
    }
    return true;
}

// Looks name up in a fixed table, ignoring ASCII case, and runs the matching setter. A setter
// returns a note for a bad value; an empty note means the value was accepted. Names are kept as
// the skin files spell them.
skin::Note CIDialogBuilder::OnDialogAttribute(std::string_view name, std::string_view value)
{
    using Set = skin::Note (*)(CIDialogBuilder&, std::string_view);
    struct Entry {
        std::string_view name;
        Set set;
    };
    // Each setter is a captureless lambda turned into a plain function pointer, which lets the
    // table be constexpr. BackGroundPic accepts a short form of one part, OtherBackGroundPic a
    // short form of three.
    static constexpr Entry kEntries[] = {
        {"Size", [](CIDialogBuilder& b, std::string_view v) { return ReadSize(b.size_, v, NumberRange::kWindowExtent); }},
        {"CapationHeight",
         [](CIDialogBuilder& b, std::string_view v) {
             return skin::ReadNumberInto(b.captionHeight_, v, NumberRange::kCoordinate);
         }},
        {"BottomHeight",
         [](CIDialogBuilder& b, std::string_view v) {
             return skin::ReadNumberInto(b.bottomHeight_, v, NumberRange::kCoordinate);
         }},
        {"BorderSize",
         [](CIDialogBuilder& b, std::string_view v) {
             return skin::ReadNumberInto(b.borderSize_, v, NumberRange::kCoordinate);
         }},
        {"RoundCorner",
         [](CIDialogBuilder& b, std::string_view v) { return ReadSize(b.roundCorner_, v, NumberRange::kCoordinate); }},
        {"HideShadow",
         [](CIDialogBuilder& b, std::string_view v) {
             return skin::ReadNumberInto(b.hideShadow_, v, NumberRange::kAny);
         }},
        {"CaptionText",
         [](CIDialogBuilder& b, std::string_view v) {
             b.captionText_ = v;
             return skin::Note();
         }},
        {"BackGroundColor",
         [](CIDialogBuilder& b, std::string_view v) { return skin::ReadColorInto(b.backgroundColor_, v); }},
        {"TitleColor", [](CIDialogBuilder& b, std::string_view v) { return skin::ReadColorInto(b.titleColor_, v); }},
        {"BottomColor", [](CIDialogBuilder& b, std::string_view v) { return skin::ReadColorInto(b.bottomColor_, v); }},
        {"BorderNormalColor",
         [](CIDialogBuilder& b, std::string_view v) { return skin::ReadColorInto(b.borderColors_[0], v); }},
        {"BorderOtherColor",
         [](CIDialogBuilder& b, std::string_view v) { return skin::ReadColorInto(b.borderColors_[1], v); }},
        {"BorderActiveColor",
         [](CIDialogBuilder& b, std::string_view v) { return skin::ReadColorInto(b.borderColors_[3], v); }},
        {"BackGroundPic",
         [](CIDialogBuilder& b, std::string_view v) { return b.AddPicture(PictureRecord::kBelowCaption, v, 1); }},
        {"OtherBackGroundPic",
         [](CIDialogBuilder& b, std::string_view v) { return b.AddPicture(PictureRecord::kAboveCaption, v, 3); }},
        {"BackGroundOtherColor", [](CIDialogBuilder& b, std::string_view v) { return b.AddColorRect(v); }},
    };
    for (const Entry& entry : kEntries) {
        if (plat::EqualsIgnoringAsciiCase(entry.name, name))
            return entry.set(*this, value);
    }
    // A page's description may be shown as a dialog of its own (a preview): its offset in
    // its parent is no mistake, only of no use there.
    if (name == kChildOffsetAttribute)
        return {};
    return "unknown dialog attribute; ignored";
}

// Accepts exactly shortForm parts, or five parts with a non-empty name. Example with shortForm 3:
// "logo,10,20" gives rect {10,20,0,0}, and "logo,10,20,110,60" gives {10,20,110,60}. An empty name
// yields no record. A picture the image manager cannot load is left out, and its missing-picture
// note is joined to any note from reading the numbers.
skin::Note CIDialogBuilder::AddPicture(int kind, std::string_view value, std::size_t shortForm)
{
    const auto parts = skin::SplitList(value);
    const bool fullForm = parts.size() == 5 && !parts[0].empty();
    if (parts.size() != shortForm && !fullForm)
        return std::string("needs ") + (shortForm == 1 ? "name" : "name,left,top") +
               " or name,left,top,right,bottom, not " + std::to_string(parts.size()) + " parts; ignored";
    PictureRecord record;
    record.kind = kind;
    record.name = parts[0];
    skin::Note note;
    if (parts.size() > 1) {
        // The numbers are read from the text after the name and its comma, one for each part after
        // the name.
        const auto numbers = skin::ReadNumbers(value.substr(parts[0].size() + 1), parts.size() - 1,
                                               NumberRange::kCoordinate);
        const auto& n = *numbers.value;
        record.rect = {n[0], n[1], 0, 0};
        if (n.size() == 4) {
            record.rect.right = n[2];
            record.rect.bottom = n[3];
        }
        note = numbers.note;
    }
    if (record.name.empty())
        return note;
    if (!CImageManager::Instance().LoadImageRect(record.name, record.rect, 0, 1))
        return skin::JoinNotes(std::move(note), CImageManager::MissingPictureNote(record.name));
    pictures_.push_back(std::move(record));
    return note;
}

// Counts the parts first, so the range for each position can be taken as a prefix of
// kColorRectNumbers of that length. Example of the long form:
// "0,0,100,20,1,255,0,0,0,0,255,1,10,10" gives a gradient rectangle with color1 RGB(255,0,0),
// color2 RGB(0,0,255), direction 1 and 10 percent flat at each end.
skin::Note CIDialogBuilder::AddColorRect(std::string_view value)
{
    const std::size_t parts = skin::SplitList(value).size();
    if (parts != kShortColorRect && parts != kLongColorRect)
        return "needs " + std::to_string(kShortColorRect) + " or " + std::to_string(kLongColorRect) +
               " numbers, not " + std::to_string(parts) + "; ignored";
    const auto numbers = skin::ReadNumbers(value, std::span(kColorRectNumbers, parts));
    const auto& n = *numbers.value;
    ColorRect color;
    color.rect = plat::Rect::FromSize(n[0], n[1], n[2], n[3]);
    color.gradient = n[4];
    color.color1 = plat::RGB(n[5], n[6], n[7]);
    // In the short form, color2, the direction and both flat percentages keep ColorRect's default
    // of 0.
    if (n.size() == kLongColorRect) {
        color.color2 = plat::RGB(n[8], n[9], n[10]);
        color.horizontal = n[11];
        color.startFlat = n[12];
        color.endFlat = n[13];
    }
    // The rectangle is added and the reading's note, if any, is returned with it.
    colorRects_.push_back(color);
    return numbers.note;
}
