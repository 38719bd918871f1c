#include "plat/sys/Profile.h"

namespace plat {

std::string Profile::GetString(std::string_view, std::string_view, std::string_view defaultValue,
                               std::size_t bufferSize) const
{
    std::string value(defaultValue);
    if (bufferSize == 0)
        return {};
    if (value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

int Profile::GetInt(std::string_view, std::string_view, int defaultValue) const
{
    return defaultValue;
}

std::vector<std::string> Profile::GetSection(std::string_view) const
{
    return {};
}

bool Profile::WriteString(std::string_view, std::string_view, std::string_view) const
{
    return false;
}

bool Profile::WriteInt(std::string_view, std::string_view, int) const
{
    return false;
}

bool Profile::DeleteKey(std::string_view, std::string_view) const
{
    return false;
}

bool Profile::DeleteSection(std::string_view) const
{
    return false;
}

int ParseProfileInt(std::string_view)
{
    return 0;
}

}  // namespace plat
