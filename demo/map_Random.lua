-- The demo's random floor: the generator reads only the placement list; record 1 is
-- the wall block it puts in every wall cell.
PlacementObjectName = {
	"",
	"map_wall01.x", 1, 1, 1, 1, 1.5, 0, 0, 0,
}
