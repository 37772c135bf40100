/*
 * Makes bookmarkHeard() answer for one mark while directly connected handlers run, then sets it
 * back to true.
 */
#include "reading/agent/agent_character.h"

void AgentCharacter::raiseBookmark(int number, bool heard) {
    bookmarkHeard_ = heard;
    emit Bookmark(number);
    bookmarkHeard_ = true;
}
