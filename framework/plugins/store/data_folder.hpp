#pragma once
// The user's application-data folder, by the XDG base directory rules.

#include <casement/result.hpp>

#include <string>

namespace casement::store {

// An absolute path; fails when the platform's rules give none.
Result<std::string> user_data_folder();

}  // namespace casement::store
