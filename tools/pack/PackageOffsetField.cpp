/*
 * Locates the package offset section in an ELF file and reads its first four bytes as a
 * little-endian signed 32-bit value, along with the section's file offset so a builder can patch
 * it later.
 */
#include "PackageOffsetField.h"

#include "plat/sys/File.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/PackageOffset.h"

plat::Result<PackageOffsetField> ReadPackageOffsetField(const std::string& path)
{
    using Failure = plat::Result<PackageOffsetField>;
    const auto section = FindElfSection(path, plat::kPackageSectionName);
    if (!section)
        return Failure::Failure(section.Error());
    auto file = plat::File::OpenRead(path);
    std::uint8_t bytes[4];
    if (!file || section->size < 4 || file->ReadAt(static_cast<std::int64_t>(section->fileOffset), bytes, 4) != 4)
        return Failure::Failure(path + ": cannot read the package offset");
    return PackageOffsetField{section->fileOffset, static_cast<std::int32_t>(plat::LoadLittle32(bytes))};
}
