// The address the help button opens, a setting of the build (CMake's KELVARO_HOMEPAGE); empty:
// the user guide beside the exe. Defined in the exe's own sources, so that a build for the
// tests can link the same program with another address.
#pragma once

namespace kelvaro {

extern const char kHomepage[];

}  // namespace kelvaro
