#pragma once

namespace tindral {

class FeatureRegistry;

// The pages the home folder draws beside the home page: the revenue sample and the
// calendar hub.
void registerHomePages(FeatureRegistry& registry);

} // namespace tindral
