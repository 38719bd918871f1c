#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One named character reference: the character and the text that stands for it.
struct XMLEntity {
    char entity;
    std::string_view ref;  // "&amp;"
};

// The references replaced in values. Numeric references and other names stay as written.
class XMLEntityTable {
public:
    explicit XMLEntityTable(std::span<const XMLEntity> entities);

    // Scans from the left; at each position the first entry whose reference is a
    // case-sensitive prefix of the rest is replaced by its character.
    std::string Replace(std::string_view text) const;
    const std::vector<XMLEntity>& Entities() const { return entities_; }

private:
    std::vector<XMLEntity> entities_;
};

// &amp; &quot; &apos; &lt; &gt;, in this order.
const XMLEntityTable& DefaultXMLEntityTable();
