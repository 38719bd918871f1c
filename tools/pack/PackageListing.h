#pragma once

#include <ostream>
#include <string>

#include "plat/sys/Result.h"

// Prints what a packed executable carries and reads every part of the package (the archives
// to their last byte); fails on the first damage it finds.
plat::Status ListPackage(const std::string& path, std::ostream& out);
