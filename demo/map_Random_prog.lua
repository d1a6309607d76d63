-- The demo's random floor program: the floor places the party and its spawners when it
-- has loaded, and every frame tests whether the floor is cleared or the party has fallen
-- (the floor's events, "3dEvTest.evt", end the battle).
function Init()
  ScMapInitRandom()
end

function Execute()
  ScMapExecuteRandom()
end
