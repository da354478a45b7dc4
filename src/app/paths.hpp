// paths.hpp: questions about the files and directories a run names or falls back on:
// whether two names are one file, whether a file lies in the data directory, where the
// per-user data directory is, and why a directory cannot serve as it.
#pragma once

#include <string>

namespace sb {

// Whether two paths name one file: the same text, or one file reached two ways (a link,
// "./a" and "a", a hard link), whether or not it exists yet.
bool same_file(const std::string& a, const std::string& b);

// Whether `path` is the directory `dir` itself or lies anywhere under it, as the two
// resolve (links followed, "." and ".." taken out), or is a hard link of a slot file of
// `dir`. The data directory is the app's own: a run writes nothing there but its saves.
bool in_data_dir(const std::string& path, const std::string& dir);

// The per-user data directory, as the XDG base directory rules give it:
// $XDG_DATA_HOME/stepbeat/stepbeat, where XDG_DATA_HOME is an absolute path (a relative
// one is to be ignored), else $HOME/.local/share/stepbeat/stepbeat. Empty when neither
// can be had, with `why` saying what is missing. The arguments are the two variables'
// values, null when unset.
std::string default_data_dir(const char* xdg_data_home, const char* home, std::string& why);
// The same from this process's environment.
std::string default_data_dir(std::string& why);

// The user's music folder as `xdg-user-dir MUSIC` finds it: XDG_MUSIC_DIR of
// user-dirs.dirs in $XDG_CONFIG_HOME (absolute), else ~/.config, whose value is
// "$HOME/..." or an absolute path; without it, an absolute XDG_MUSIC_DIR in the
// environment. "" when there is none, or when it is $HOME itself (what the XDG rules write
// for a folder the user does not want). user_dirs: the file's text, or null when it cannot
// be read; the others are the variables' values, null when unset.
std::string music_dir(const char* user_dirs, const char* home, const char* music_env);
// The same from this process's environment and files.
std::string music_dir();
// Where user-dirs.dirs is: $XDG_CONFIG_HOME (absolute) or ~/.config; "" without either.
std::string user_dirs_file(const char* xdg_config_home, const char* home);

// Why `dir` cannot be the data directory ("" when it is one, or can be made): a file in
// its place, a symbolic link loop, a folder on its way that cannot be entered or written.
std::string data_dir_problem(const std::string& dir);

// The one line every host says when `dir` cannot serve as the data directory:
// "stepbeat: cannot use the data directory DIR: PROBLEM\n", the problem (from
// data_dir_problem) left out when none can be named, DIR shown printable.
std::string cannot_use_data_dir(const std::string& dir, const std::string& problem);

// What a host says up front of its data directory once its storage is made (which makes a
// missing one): that line where the storage could not be made (`usable` false) or the
// folder is there but cannot be written; "" when it serves.
std::string data_dir_report(const std::string& dir, bool usable);

}  // namespace sb
