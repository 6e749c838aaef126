#pragma once
#include <windows.h>

#include <string>

// Text between the program, which works in UTF-8, and Windows, which wants
// UTF-16.
//
// A Windows file name may hold a lone surrogate, which no UTF-8 can say;
// these conversions carry one as the three bytes of its code point
// (WTF-8), so that every name the system gives comes back to it unchanged.
// Bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text, size_t length);
std::string Narrow(const std::wstring& text);

// The system's description of an error code, in UTF-8, without the
// closing period and line end.
std::string SystemMessage(DWORD code);
