#!/bin/sh
# Regenerates the derived theme files from the drawings:
#   - the dark theme's icons from the light ones (grey strokes turn light),
#   - the checked (accent blue) icons from the light ones,
#   - the PNG and ICO pictures from the drawings under art/.
# Usage: render-all.sh <path to orvane-icon-render>   (run after changing a drawing)
set -eu

render=${1:?usage: render-all.sh <path to orvane-icon-render>}
here=$(cd "$(dirname "$0")" && pwd)
art="$here/art"
res="$here/../../resources"
light="$res/themes/light/icon"
dark="$res/themes/dark/icon"
icons="$res/common/icon"
pad="$res/common/gamepad"

light_grey='#606266'
dark_grey='#c0c4cc'
accent='#3a7bfd'
part='#5c6370'        # a button's fill in the gamepad drawings
part_inner='#4d535e'  # a button's inner ring in the gamepad drawings
pressed="$part=$accent $part_inner=#2f66d8"

mkdir -p "$dark" "$pad"
for icon in "$light"/*.svg; do
    sed "s/$light_grey/$dark_grey/g" "$icon" > "$dark/$(basename "$icon")"
done
for name in ic_choiceness ic_classify ic_mygame ic_download2 ic_ascending_order ic_descending_order; do
    sed "s/$light_grey/$accent/g" "$light/$name.svg" > "$icons/${name}_checked.svg"
done

"$render" png "$art/qr_card.svg" "$light/bg_qr.png" 272x208
"$render" png "$art/qr_card.svg" "$dark/bg_qr.png" 272x208 '#ffffff=#2a2d33' '#e4e7ed=#3c4048'
"$render" png "$art/avatar.svg" "$icons/orvane_new.png" 128x128
"$render" png "$icons/logo.svg" "$icons/orvane.png" 256x256
"$render" ico "$icons/logo.svg" "$icons/orvane.ico" 16 24 32 48 64 128 256
cp "$icons/orvane.ico" "$res/common/orvane.ico"

"$render" png "$art/gamepad/pad_body.svg" "$pad/gamepad_bg.png" 475x331
"$render" png "$art/gamepad/stick_well.svg" "$pad/circle.png" 71x71
"$render" png "$art/gamepad/dpad_frame.svg" "$pad/dire_key_bg.png" 82x82
"$render" png "$art/gamepad/stick_cap.svg" "$pad/thumb.png" 58x58
"$render" png "$art/gamepad/stick_cap.svg" "$pad/thumb_press.png" 58x58 $pressed
"$render" png "$art/gamepad/face_button.svg" "$pad/abxy.png" 43x43
"$render" png "$art/gamepad/face_button.svg" "$pad/abxy_pressed.png" 43x43 $pressed
"$render" png "$art/gamepad/menu_button.svg" "$pad/sb.png" 36x23
"$render" png "$art/gamepad/menu_button.svg" "$pad/sb_pressed.png" 36x23 $pressed
"$render" png "$art/gamepad/bumper.svg" "$pad/lb.png" 111x38
"$render" png "$art/gamepad/bumper.svg" "$pad/lb_pressed.png" 111x38 $pressed
"$render" png "$art/gamepad/bumper.svg" "$pad/rb.png" 111x38 --mirror
"$render" png "$art/gamepad/bumper.svg" "$pad/rb_pressed.png" 111x38 --mirror $pressed
"$render" png "$art/gamepad/trigger.svg" "$pad/ls.png" 90x30
"$render" png "$art/gamepad/trigger.svg" "$pad/ls_pressed.png" 90x30 $pressed
"$render" png "$art/gamepad/trigger.svg" "$pad/rs.png" 90x30 --mirror
"$render" png "$art/gamepad/trigger.svg" "$pad/rs_pressed.png" 90x30 --mirror $pressed

# The d-pad overlays: one drawing of the pressed upper arm, turned to each side.
for side in top:up:0 right:right:90 down:down:180 left:left:270; do
    form=${side%%:*}; rest=${side#*:}; state=${rest%%:*}; degrees=${rest#*:}
    "$render" png "$art/gamepad/dpad_up_pressed.svg" "$pad/${state}_pressed.png" 84x84 --rotate="$degrees"
    cp "$pad/${state}_pressed.png" "$pad/handshank_check_cross_$form.png"
done
