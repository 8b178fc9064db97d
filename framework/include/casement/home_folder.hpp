#pragma once
// Where the user's home folder is: the one rule that the store's data folder,
// the Downloads folder and the opener ask.

#include <string>

namespace casement {

// $HOME when it is an absolute path, else the home folder of the user's
// account; empty when neither gives one. Read on every call, never cached.
std::string home_folder();

}  // namespace casement
