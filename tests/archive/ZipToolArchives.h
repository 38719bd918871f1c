#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

// A zip made at test time by one of the tools package authors use (Info-ZIP zip, 7-Zip,
// bsdtar, Python's zipfile).
struct ToolArchive {
    const char* what;
    const char* tool;     // the program that must be installed to make it
    // A shell command run in the source folder that writes the zip "$ARCHIVE" (not "$ZIP":
    // Info-ZIP zip takes its default options from that variable).
    std::string command;

    friend void PrintTo(const ToolArchive& archive, std::ostream* out) { *out << archive.what; }
};

// True when `tool` is found on the PATH.
bool ToolInstalled(const std::string& tool);

// Runs the archive's command in `sourceFolder` under the UTF-8 C locale, so that the tools
// take names as bytes the same way on every machine. Gives the command's output when it
// failed or wrote no archive, else an empty text.
std::string MakeToolArchive(const ToolArchive& archive, const std::string& sourceFolder, const std::string& zipPath);

// A zip whose one entry is compressed or enciphered in a way that cannot be unpacked.
struct RefusedArchive {
    ToolArchive maker;
    const char* entry;
    // What a refusal must say: the method's name and number, or the encryption.
    std::vector<std::string> named;

    friend void PrintTo(const RefusedArchive& archive, std::ostream* out) { *out << archive.maker.what; }
};

// bzip2, LZMA, Deflate64 and PPMd from 7-Zip, bzip2 and LZMA from Python, AES from 7-Zip,
// and a method number nobody defined.
std::vector<RefusedArchive> RefusedArchives();

// Writes the files the refused archives are made of ("text.txt", "random.bin") into a folder
// of `scratch`; gives that folder.
std::string WriteRefusedArchiveSources(const test::ScratchFolder& scratch);

// Test names from a table's descriptions: letters and digits kept, runs of others as "_".
std::string TestNameOf(const std::string& description);
