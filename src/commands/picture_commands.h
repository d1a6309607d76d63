// The picture commands: the stand characters and the event picture, the plain pictures
// and the background.
//
//   SimpleStandChara        page (0), file, the placement keys, time (0), diff
//   SimpleStandCharaDiff    page (0), time (0), diff
//   SimpleDeleteChara       page (0), time (0)
//   MoveStandCharaData      page, type ("REL" relative), time, left, top, width, height,
//                           pos_x, pos_y (0), scale_w, scale_h (1)
//   MoveStandCharaStart / MoveStandCharaReset / MoveSplineStandCharaReset   page
//   MoveSplineStandCharaData   as MoveStandCharaData without time
//   MoveSplineStandCharaStart  page, time
//   ShakeStandChara         page, power_horizon (0), power_vertical (9), delay_rate (0.95),
//                           rangetime (1000)
//   AutoShakeStart          page, power (0), angle (90 degrees), round_time (1000)
//   AutoShakeEnd            page
//   CharaMouseDragOn / CharaMouseDragOff   every stand character can be dragged or not
//   CharaClickEventAble     enabled (false): every stand character takes touches or not
//   SimpleEvent             file, left, top, width, height, pos_x, pos_y, scale_w, scale_h,
//                           time, touchEventFile, touchEventLabel, df1 .. df5
//   SimpleDeleteEvent       time
//   ShakeEvent              as ShakeStandChara without page
//   ShakeEventLayer         power_horizon, power_vertical, delay_rate: lists of up to three
//                           ("1,2,3"), rangetime
//   AutoShakeEventStart     power, angle, round_time
//   AutoShakeEventLayerStart   power, angle, round_time: lists of up to three
//   AutoShakeEventEnd       no attributes
//   AlreadyPictureDisp      number (-1), renban (-1), time (500)
//   GetAlreadyPictureCount  number (-1), vovoder (variable name)
//
//   SimplePlainChara        page (0), file, the placement keys, time, color (FFFFFFFF),
//                           Upper ("true" or "TRUE")
//   SimpleDeletePlainChara  page, time
//   MovePlainCharaData      page, win (a window type, or empty for the plain picture), type,
//                           time, left, top, pos_x, pos_y, scale_w, scale_h, width, height
//   MovePlainCharaStart / MovePlainCharaReset   page, win
//   MoveSplinePlainCharaData   as MovePlainCharaData without win and time
//   MoveSplinePlainCharaStart  page, time;  MoveSplinePlainCharaReset  page
//   SimpleBG                file, the placement keys, time: the background and the place
//                           number ("bg00" to "bg27" in the name)
//
// A page that names no stand character or plain picture makes the command do nothing; a
// file name longer than 254 bytes refuses the command with a debug line.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "commands/command_map.h"

// One row per command; the handlers need the context's engine. The stand characters'
// rows include the event picture's (picture_event_commands.cpp).
std::span<const CommandRow> StandCharaCommandRows();
std::span<const CommandRow> EventPictureCommandRows();
std::span<const CommandRow> PlainPictureCommandRows();

// The place number of a background file: the first of "bg00" .. "bg27", tested in that
// order, found anywhere in the name; -1 for none.
int PlaceNumberOf(const std::string& file);
// The place plate of a place number: "pd_place_%d.png" for 0 to 21, else
// "pd_place_NULL.png".
std::string PlacePlateName(int place);

// The line AlreadyPictureDisp runs for a gallery record of group number (all bits set: no
// picture): a SimpleDeleteEvent, or a SimpleEvent of the record's base picture and its
// five part numbers (each field minus 1, so an absent part is -1).
std::string AlreadyPictureLine(int number, uint32_t record, int timeMs);

// Most plain pictures a scene keeps: SimplePlainChara makes every slot up to its page, and
// a mistaken page must not make millions of layers.
constexpr int kMaxPlainPictures = 256;
