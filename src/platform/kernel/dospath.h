// DOS file names on the host's file system.
//
// The saver names files the DOS way: "Z:\HOME\USER\PICS\SKY.BMP". Drive Z: is
// the host's root directory; drives A: to Y: exist when LUMIVAR_DRIVE_<letter>
// names an absolute host folder for them. Backslashes and forward slashes both
// separate components. A name starting with a separator and no drive is taken
// from the host root (so an ordinary host path works as it is); a name without a
// drive or leading separator is relative to the current directory.
//
// Each component is matched against the directory without regard to the case of
// the letters A-Z: an exact match wins, else the first case-insensitive match in
// byte order, so the choice is the same every time. A component that matches
// nothing is kept as written, so that a file may be created under that name.
// "." is skipped; ".." goes up one component but never above the drive's root.
#pragma once

#include <string>
#include <string_view>

namespace lv::platform {

// Turns a DOS path into a host path. False for an empty or overlong name, a
// drive letter with no mapping, or a malformed drive.
bool ResolveDosPath(std::string_view dosPath, std::string* hostPath);

// The host folder of a DOS drive letter (either case): "/" for Z:, the mapped
// folder for another drive; false for a drive with no mapping.
bool DriveRoot(char drive, std::string* hostRoot);

// Resolves a relative name (no drive, components as above) under a host folder.
bool ResolveUnder(const std::string& hostDir, std::string_view relative, std::string* hostPath);

// The name in a host folder that a component stands for: the component itself
// when that entry exists, else the first entry equal to it without regard to
// case, else the component unchanged.
std::string MatchComponent(const std::string& hostDir, std::string_view component);

// True when the letters compare equal with A-Z folded to a-z.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace lv::platform
