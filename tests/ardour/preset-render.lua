-- One headless Ardour session, as a user works in Ardour: Ferrovex as a VST3 and as an
-- LV2 on two tracks, the factory presets that Ardour lists for each, one of them
-- loaded through Ardour's own preset mechanism (what its preset menu calls), and each
-- track bounced through the plug-in. The input is white noise from Ardour's own
-- generator, bounced first, so that the renderer can play exactly what the tracks
-- played. Every step prints one line as it finishes, and the last line says that all
-- of them did: Ardour may still fail while it tears the session down.
--
-- ardour7-lua preset-render.lua SESSION-FOLDER PRESET-NAME SECONDS

local folder, presetName, seconds = arg[1], arg[2], tonumber (arg[3])

-- One line of words separated by tabs (Ardour's print joins its arguments with spaces).
local function report (...)
	local words = {}
	for _, word in ipairs ({ ... }) do
		table.insert (words, tostring (word))
	end
	print (table.concat (words, "\t"))
	io.stdout:flush ()
end

local function check (condition, what)
	if not condition then
		report ("failed", what)
		os.exit (1)
	end
end

local function filesOf (region)
	local paths = {}
	for channel = 0, region:n_channels () - 1 do
		table.insert (paths, region:source (channel):to_filesource ():path ())
	end
	return table.concat (paths, "\t")
end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
check (AudioEngine:start (false) == 0, "the dummy audio backend did not start")

local session = create_session (folder, "ferrovex", 48000)
check (session, "no session in " .. folder)
local length = math.floor (seconds * session:nominal_sample_rate ())
report ("engine", "block", session:get_block_size ())

local tracks = {}
for track in session:new_audio_track (2, 2, nil, 3, "", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):iter () do
	table.insert (tracks, track)
end
check (#tracks == 3, "three tracks")

-- The input: the generator's noise at -12 dBFS, on both channels, bounced to a region
-- that plays without fades.
local generatorTrack = tracks[1]
local noise = ARDOUR.LuaAPI.new_luaproc (session, "ACE Noise")
check (not noise:isnil (), "Ardour's noise generator")
generatorTrack:add_processor_by_index (noise, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (noise, 0, -12)
local input = generatorTrack:bounce_range (0, length, ARDOUR.InterThreadInfo (), generatorTrack:main_outs (), false, "input"):to_audioregion ()
check (not input:isnil (), "the bounced input")
input:set_fade_in_active (false)
input:set_fade_out_active (false)
report ("bounced", "input", filesOf (input))

for index, format in ipairs ({ "VST3", "LV2" }) do
	local track = tracks[index + 1]
	local processor = ARDOUR.LuaAPI.new_plugin (session, "Ferrovex", ARDOUR.PluginType[format], "")
	check (not processor:isnil (), "Ferrovex as " .. format)
	track:add_processor_by_index (processor, 0, nil, true)
	local plugin = processor:to_insert ():plugin (0)
	report ("plugin", format, plugin:unique_id ())

	local names = {}
	for preset in plugin:get_info ():get_presets (false):iter () do
		table.insert (names, preset.label)
	end
	report ("presets", format, table.concat (names, "\t"))

	local preset = plugin:preset_by_label (presetName)
	check (preset, format .. " preset " .. presetName)
	report ("loading", format, preset.uri)
	local started = ARDOUR.LuaAPI.monotonic_time ()
	local loaded = plugin:load_preset (preset)
	report ("loaded", format, loaded, (ARDOUR.LuaAPI.monotonic_time () - started) / 1000)

	track:to_track ():playlist ():add_region (input, Temporal.timepos_t (0), 1, false, 0, 0, false)
	local output = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), track:main_outs (), false, "ferrovex-" .. format):to_audioregion ()
	check (not output:isnil (), "the bounced " .. format .. " track")
	report ("bounced", format, filesOf (output))
end

report ("ferrovex-ardour-test-complete")
