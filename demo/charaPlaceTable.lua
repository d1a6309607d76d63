-- Where the demo's characters stay, per day and time of day: for each place number (1
-- first) the number of the character there.
g_ChaPlace_4_1_after = { 0, 1, -1 }
g_ChaPlace_4_1_night = { -1, 0, 1 }
g_ChaPlace_4_2_after = { 1, 0, -1 }
