// Makes one allocation of this program fail, to test what a change leaves
// behind when memory runs out.
#pragma once

namespace failingNew {

// The n-th allocation from now in this thread (0: the next) throws std::bad_alloc; the others succeed.
void failAt(long n);
// Whether that allocation is still to come; disarms it.
bool stillArmed();

}  // namespace failingNew
