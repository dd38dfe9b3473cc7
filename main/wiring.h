#pragma once

namespace vusk {

// Fills the launch pad's registry with the entry points of every library and window this
// program links, sets the frame's launch pad and registers the account set's procedures.
void wireMainProgram();

}  // namespace vusk
