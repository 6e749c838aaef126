#pragma once

// How long the questions asked at start wait for a terminal's answers.
// Every terminal answers the last question, which ends the wait at once:
// the limit holds for one that answers nothing, which would otherwise
// keep the run from starting.
inline constexpr int kQuestionMs = 150;
inline constexpr const char* kAnswerLimitVariable = "PARTICLES_ANSWER_LIMIT";

// kQuestionMs, or the milliseconds kAnswerLimitVariable gives where it is
// a whole number from 1 to 60000.
int QuestionMs();
