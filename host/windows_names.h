// The Windows host's names: the program's UTF-8 names as the UTF-16 that the
// system's wide functions take, and back.
#pragma once

#include <string>

/// The UTF-16 of a name. A name that is no UTF-8 (a list of names written by a
/// program of the system's code page) is read in that code page, as the
/// system's narrow functions would; empty if it cannot be read either way.
std::wstring wide_name(const char* name);
std::wstring wide_name(const std::string& name);

/// The UTF-8 of a name the system gave in UTF-16.
std::string utf8_name(const std::wstring& name);
