// The castle episode as the scene machinery sees it.
#pragma once
#include "specialized/Niv1/scene/Controller.h"

namespace castle {

const scene::Episode& castleEpisode();

}  // namespace castle
