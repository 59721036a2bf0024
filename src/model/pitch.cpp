/*
 * Throws a UserError unless the pitch lies above 0 and does not exceed kMaxModelSize.
 */
#include "model/pitch.h"

#include "model/errors.h"
#include "model/model_check.h"
#include "text/format.h"

namespace qz1 {

void check_pitch(float pitch) {
  // The negated comparison also refuses NaN, which the upper-limit test would let through.
  if (!(pitch > 0.0f)) throw UserError(kPitchNotPositiveMessage, Focus{"Edit3"});
  check_pitch_length(pitch, float_to_str(pitch));
}

void check_pitch_length(float pitch, const std::string& shown) {
  if (pitch > kMaxModelSize)
    throw UserError(length_limit_message(std::string(kPitchField) + "「" + shown + "」", kMaxModelSize),
                    Focus{"Edit3"});
}

}  // namespace qz1
