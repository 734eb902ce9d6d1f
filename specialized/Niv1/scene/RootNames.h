// The instance names on an episode root that the machinery itself reads (each episode's own
// clips are named in its controllers).
#pragma once

namespace scene::rootnames {

inline constexpr const char* kCursor = "cursor";              // the arrow/hand cursor clip
inline constexpr const char* kNextButton = "btn_next";        // a scene's way on after its end
inline constexpr const char* kScoreTable = "tabelaScor";      // the end-of-scene score table
inline constexpr const char* kWaitScreen = "fer_wait";        // the cover while the advert decides
inline constexpr const char* kHintButton = "btHint";          // the rewarded video's hint button
inline constexpr const char* kHintPointer = "mcSageataHint";  // the bubble pointing at it
inline constexpr const char* kHintPopUp = "popVideo";         // the "watch a video?" pop-up class
inline constexpr const char* kFailPanel = "placa_but";        // with its buttons bt_1 (quit), bt_2
inline constexpr const char* kTotalText = "txtPT";            // the running score
inline constexpr const char* kFloatingText = "txtPunctaj";    // a floating score change
inline constexpr const char* kPickUpMarker = "locElemM";      // where a picked-up item flies
inline constexpr const char* kMapPicture = "main";            // the map's picture holder
inline constexpr const char* kMapPictureHolder = "main.mc";

}  // namespace scene::rootnames
