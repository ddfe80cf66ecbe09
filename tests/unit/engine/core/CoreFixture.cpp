/*
 * Gives the static counter of live CountedNode objects its one definition.
 */
#include "CoreFixture.h"

namespace sprout_test {
int CountedNode::live = 0;
}
