// The registry as the registration and package tests compare it: keys
// saved whole, as Wine saves them, into a set of lines (ROOT\PATH for a
// key, ROOT\PATH|NAME=DATA for a value), kept in a file between the test
// program's runs, and the lines the DLL's registration is to write.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

typedef std::set<std::wstring> Snapshot;

// The backup privilege, which saving a key needs.
bool EnableBackupPrivilege();

// Adds the key `path` of `hive` (64-bit view), its subkeys and values, to
// `snapshot`, named from `root`; a missing key adds nothing. False when the
// key could not be saved.
bool SaveKey(HKEY hive, const wchar_t* path, const std::wstring& root, Snapshot* snapshot);

// The classes of the current user and of the machine, both views (the
// 32-bit one is their Wow6432Node).
bool SaveClasses(Snapshot* snapshot);

// The lines of `from` that `less` lacks, in order.
std::vector<std::wstring> Difference(const Snapshot& from, const Snapshot& less);
std::vector<std::wstring> Sorted(std::vector<std::wstring> lines);
// The lines, one an output line, for a test's message.
std::string Lines(const std::vector<std::wstring>& lines);

std::string Narrow(const std::wstring& text);
std::wstring Wide(const std::string& text);

bool SaveSnapshot(const Snapshot& snapshot, const std::string& path);
bool LoadSnapshot(const std::string& path, Snapshot* snapshot);

std::wstring GuidText(REFGUID guid);

// A value's part of a line as Wine saves it: "|NAME"="TEXT" (|@= for the
// default value), "|NAME"=dword:..., "|NAME"=hex:BYTES.
std::wstring Text(const std::wstring& name, const std::wstring& text);
std::wstring Number(const std::wstring& name, DWORD number);
std::wstring Binary(const std::wstring& name, const std::wstring& bytes);

// The own class keys of one DLL at `dll`, of `version`, under `view` (the
// classes root of its bitness as the snapshot names it).
std::vector<std::wstring> ClassLines(const std::wstring& view, const std::wstring& dll,
                                     const std::wstring& version);
// The values in the extensions' keys under `classes` (and the keys made for
// them), but for the .pid MIME type another program set (ForeignValue).
std::vector<std::wstring> SharedLines(const std::wstring& classes);

// Whether `line` is regsvr32's list of what it added (DravelloAdded).
bool IsRecord(const std::wstring& line);

// Another program's value in a shared key, the MIME type of .pid in the
// machine's classes: put there, or taken away again with its key.
bool ForeignValue(bool put);
