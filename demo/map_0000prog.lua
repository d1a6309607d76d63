-- The demo battle map's program. The battle runs this file again before every Execute,
-- so the ending's guard keeps its value from the frame before.
g_DemoMapEnded = g_DemoMapEnded or 0

-- After the map has loaded: the battle has not ended yet.
function Init()
  g_DemoMapEnded = 0
end

-- Every frame: the battle is won when every enemy of the quota is down, and lost when no
-- member of the party can fight on. Each ending is sent once; the scene leaves the
-- battle at the next frame.
function Execute()
  if g_DemoMapEnded ~= 0 then
    return
  end
  if ScCheckAllEnemyDestroy() == 1 then
    g_DemoMapEnded = 1
    ScSendMessage("END_BATTLE")
  elseif ScCheckAllAllyEnableCombat() == 1 then
    g_DemoMapEnded = 1
    ScSendMessage("LOSE_BATTLE")
  end
end
