-- The demo's random floor program: nothing to set up, nothing to do each frame.
function Init()
end

function Execute()
end
