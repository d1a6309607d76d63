-- What every map program starts from: the battle runs this file before the map's own
-- program, whose Init and Execute replace these.
function Init()
end

function Execute()
end
