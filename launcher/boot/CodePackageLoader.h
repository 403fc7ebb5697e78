#pragma once

#include "engine/assets/ResourcePackage.h"
#include "engine/core/Coroutine.h"

namespace vorn::launcher {

// The game's code, fed from its content packages to the engine's code loader as the last
// steps before the login scene. Every file is checked against its package's manifest before
// it is loaded; a file that is missing, unchecked or refused, or whose package throws as it
// enters, is logged as an exception and the next one goes on, so the game is entered all the
// same. Main thread.
class CodePackageLoader {
public:
    static constexpr const char* kCodePackageName = "dlls";
    static constexpr const char* kLoginPackageName = "login";

    // The code list of "dlls", entry by entry in file order ("*" and a name: a code package;
    // any other entry: a metadata supplement), then "dlls" is unloaded and removed. A "dlls"
    // the asset-package system does not know, or a missing list, throws: entering the game
    // fails with it.
    static engine::Coroutine LoadCodeList();
    // The login code package of `login`.
    static void LoadLoginCode(engine::assets::ResourcePackage& login);
};

}  // namespace vorn::launcher
