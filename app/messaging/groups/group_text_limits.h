#pragma once
// The lengths, in characters, the server takes for a group's name and its announcement: when the
// group is created and when either is edited later.

namespace kestrin::messaging {

inline constexpr int kGroupNameMaxLength = 64;
inline constexpr int kGroupAnnouncementMaxLength = 2000;

}  // namespace kestrin::messaging
