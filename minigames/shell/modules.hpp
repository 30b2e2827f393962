#pragma once
// The two rows of the shell's table: module 6 (the catch game) and module 7 (the star game).
#include "minigames/shell/config.hpp"

namespace shell {

ShellConfig catchModule();  // module 6
ShellConfig starModule();   // module 7

}  // namespace shell
