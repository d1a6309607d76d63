-- The demo's random floor program: the floor places the party and its enemy groups when
-- it has loaded, and every frame tests whether the floor is cleared or lost.
function Init()
  ScMapInitRandom()
end

function Execute()
  ScMapExecuteRandom()
end
