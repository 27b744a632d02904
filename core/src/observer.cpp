#include "corvane/observer.hpp"

namespace corvane {

Observer Observer::atlanta() { return Observer{"Atlanta, GA", 33.749, -84.388, 320.0}; }

}  // namespace corvane
