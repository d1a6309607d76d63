-- Runs before every event file is read, so the globals it sets are fresh for each
-- script. The demo's story keeps no such globals yet.
g_DemoProgress = g_DemoProgress or 0
