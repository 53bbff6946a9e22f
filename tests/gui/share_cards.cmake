# Share images drawn by the page code inside the desktop window: knowledge cards, the nine-image carousel
# and the report card with a flowchart, rasterised by WebKitGTK.
qm_gui_test(gui_share_cards share_cards.test.mjs)
