#pragma once
// The platform's per-user application-data folder (provided by the back end
// that is linked in).

#include <casement/result.hpp>

#include <string>

namespace casement::store {

// An absolute path; fails when the platform's rules give none.
Result<std::string> user_data_folder();

}  // namespace casement::store
