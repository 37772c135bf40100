#include "reading/agent/agent_character.h"

void AgentCharacter::RaiseBookmark(int number, bool heard) {
    bookmarkHeard_ = heard;
    emit Bookmark(number);
    bookmarkHeard_ = true;
}
