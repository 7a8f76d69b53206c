#pragma once

namespace pelk {

// Which bodies a contact pushes: both, one of them as if the other were
// immovable, or none.
enum class ContactPush { BOTH, FIRST_ONLY, SECOND_ONLY, NONE };

}  // namespace pelk
