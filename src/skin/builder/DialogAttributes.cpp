// Loading a dialog's description and applying the attributes of its root element.
#include "diag/LogWriter.h"
#include "skin/SkinValues.h"
#include "skin/builder/CIDialogBuilder.h"
#include "plat/sys/Text.h"
#include "skin/resources/CImageManager.h"
#include "skin/xml/XMLNode.h"

namespace {

// Numbers and colours ignore a value with the wrong number of parts.
void SetInt(int& field, std::string_view value)
{
    if (const auto n = skin::ParseInts(value, 1))
        field = (*n)[0];
}

void SetColor(plat::COLORREF& field, std::string_view value)
{
    if (const auto color = skin::ParseColor(value))
        field = *color;
}

}  // namespace

bool CIDialogBuilder::LoadSkin(int skinId)
{
    XMLParseInfo indexInfo;
    const auto index = LoadSkinFile("Skin.xml", indexInfo);
    if (!index)
        return false;
    const std::string fileName = FindXmlFileName(skinId, *index);
    if (fileName.empty()) {
        Common::WriteError(Common::GetLogWriter(), "skin: no dialog description for skin id %d", skinId);
        return false;
    }
    const auto description = LoadSkinFile(fileName, DefaultXMLParseInfo());
    if (!description) {
        Common::WriteError(Common::GetLogWriter(), "skin: the dialog description \"%s\" is missing or damaged",
                           fileName.c_str());
        return false;
    }
    dialogXml_ = description;
    // A dialog shown again loads its skin again: its pictures and colour rectangles start anew.
    pictures_.clear();
    colorRects_.clear();
    for (const auto& attribute : dialogXml_->attributes)
        OnDialogAttribute(attribute->name, attribute->value);
    return true;
}

void CIDialogBuilder::OnDialogAttribute(std::string_view name, std::string_view value)
{
    using Set = void (*)(CIDialogBuilder&, std::string_view);
    struct Entry {
        std::string_view name;
        Set set;
    };
    static constexpr Entry kEntries[] = {
        {"Size",
         [](CIDialogBuilder& b, std::string_view v) {
             if (const auto wh = skin::ParseInts(v, 2))
                 b.size_ = {(*wh)[0], (*wh)[1]};
         }},
        {"CapationHeight", [](CIDialogBuilder& b, std::string_view v) { SetInt(b.captionHeight_, v); }},
        {"BottomHeight", [](CIDialogBuilder& b, std::string_view v) { SetInt(b.bottomHeight_, v); }},
        {"BorderSize", [](CIDialogBuilder& b, std::string_view v) { SetInt(b.borderSize_, v); }},
        {"RoundCorner",
         [](CIDialogBuilder& b, std::string_view v) {
             if (const auto wh = skin::ParseInts(v, 2))
                 b.roundCorner_ = {(*wh)[0], (*wh)[1]};
         }},
        {"HideShadow", [](CIDialogBuilder& b, std::string_view v) { SetInt(b.hideShadow_, v); }},
        {"CaptionText", [](CIDialogBuilder& b, std::string_view v) { b.captionText_ = v; }},
        {"BackGroundColor", [](CIDialogBuilder& b, std::string_view v) { SetColor(b.backgroundColor_, v); }},
        {"TitleColor", [](CIDialogBuilder& b, std::string_view v) { SetColor(b.titleColor_, v); }},
        {"BottomColor", [](CIDialogBuilder& b, std::string_view v) { SetColor(b.bottomColor_, v); }},
        {"BorderNormalColor", [](CIDialogBuilder& b, std::string_view v) { SetColor(b.borderColors_[0], v); }},
        {"BorderOtherColor", [](CIDialogBuilder& b, std::string_view v) { SetColor(b.borderColors_[1], v); }},
        {"BorderActiveColor", [](CIDialogBuilder& b, std::string_view v) { SetColor(b.borderColors_[3], v); }},
        {"BackGroundPic",
         [](CIDialogBuilder& b, std::string_view v) { b.AddPicture(PictureRecord::kBelowCaption, v, 1); }},
        {"OtherBackGroundPic",
         [](CIDialogBuilder& b, std::string_view v) { b.AddPicture(PictureRecord::kAboveCaption, v, 3); }},
        {"BackGroundOtherColor", [](CIDialogBuilder& b, std::string_view v) { b.AddColorRect(v); }},
    };
    for (const Entry& entry : kEntries) {
        if (plat::EqualsIgnoringAsciiCase(entry.name, name)) {
            entry.set(*this, value);
            return;
        }
    }
}

void CIDialogBuilder::AddPicture(int kind, std::string_view value, std::size_t shortForm)
{
    const auto parts = skin::SplitList(value);
    const bool fullForm = parts.size() == 5 && !parts[0].empty();
    if (parts.size() != shortForm && !fullForm)
        return;
    PictureRecord record;
    record.kind = kind;
    record.name = parts[0];
    if (parts.size() >= 3)
        record.rect = {skin::ParseInt(parts[1]), skin::ParseInt(parts[2]), 0, 0};
    if (parts.size() == 5) {
        record.rect.right = skin::ParseInt(parts[3]);
        record.rect.bottom = skin::ParseInt(parts[4]);
    }
    if (!CImageManager::Instance().LoadImageRect(record.name, record.rect, 0, 1)) {
        if (!record.name.empty())
            Common::WriteError(Common::GetLogWriter(), "skin: the picture \"%s\" is missing or damaged",
                               record.name.c_str());
        return;
    }
    pictures_.push_back(std::move(record));
}

void CIDialogBuilder::AddColorRect(std::string_view value)
{
    const auto parts = skin::SplitList(value);
    if (parts.size() != 8 && parts.size() != 14)
        return;
    std::vector<int> n;
    for (const auto part : parts)
        n.push_back(skin::ParseInt(part));
    ColorRect color;
    color.rect = plat::Rect::FromSize(n[0], n[1], n[2], n[3]);
    color.gradient = n[4];
    color.color1 = plat::RGB(n[5], n[6], n[7]);
    if (n.size() == 14) {
        color.color2 = plat::RGB(n[8], n[9], n[10]);
        color.horizontal = n[11];
        color.startFlat = n[12];
        color.endFlat = n[13];
    }
    colorRects_.push_back(color);
}
