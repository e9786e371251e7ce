-- Keeps the rooms as the game server says: which exist, who may enter each and with what affiliation. It reads the
-- file that the game server writes, each second that it changed. It also stamps every room message with the real
-- address of its sender, in place of anything the sender wrote there, and says in the rooms what the game's bots say.
local json = require "util.json";
local st = require "util.stanza";
local id = require "util.id";

local mod_muc = module:depends("muc");

local rooms_file = module:get_option_string("sandbox_rooms_file");
local sender_ns = "urn:veldrane:chat:sender";
local last_text;
-- What the bots said is numbered; the last number said survives a restart, so nothing is said twice.
local said_store = module:open_store("sandbox_said");
local last_said = (said_store:get("said") or {}).seq or 0;

-- What the game server says of each account (name, alliance tag, titles ...), by bare address, as JSON text.
local senders = {};

local function stamp(stanza, jid)
	stanza:maptags(function(tag)
		if tag.attr.xmlns == sender_ns then return nil; end
		return tag;
	end);
	stanza:tag("sender", { xmlns = sender_ns, jid = jid, details = senders[jid] }):up();
end

module:hook("muc-occupant-groupchat", function(event)
	local occupant = event.occupant;
	if occupant then
		stamp(event.stanza, occupant.bare_jid);
	end
end, 10);

local function room_of(jid, settings)
	local room = mod_muc.get_room_from_jid(jid);
	if not room then
		room = mod_muc.create_room(jid);
	end
	room:set_persistent(true);
	room:set_members_only(true);
	room:set_whois("anyone");
	room:set_public(false);
	if settings.name then room:set_name(settings.name); end
	if room.set_historylength then room:set_historylength(settings.history or 50); end
	-- The subject is the room's welcome message. Prosody tells those inside only when it changes.
	if settings.subject and settings.subject ~= "" then
		room:set_subject(room.jid, settings.subject);
	end
	return room;
end

local function apply(rooms)
	for jid, settings in pairs(rooms) do
		local room = room_of(jid, settings);
		local wanted = settings.affiliations or {};
		for member, affiliation in room:each_affiliation() do
			if not wanted[member] then
				room:set_affiliation(true, member, nil, "No longer a member");
			end
		end
		for member, affiliation in pairs(wanted) do
			if room:get_affiliation(member) ~= affiliation then
				room:set_affiliation(true, member, affiliation);
			end
		end
		room:save(true);
	end
end

local function say(lines)
	for _, line in ipairs(lines) do
		if line.seq > last_said then
			last_said = line.seq;
			local room = mod_muc.get_room_from_jid(line.room);
			if room then
				local message = st.message({ type = "groupchat", from = line.room .. "/" .. line.nick, id = id.medium() })
					:tag("body"):text(line.body):up();
				stamp(message, line.jid);
				room:broadcast_message(message);
			end
		end
	end
	said_store:set("said", { seq = last_said });
end

local function check()
	local file = io.open(rooms_file, "rb");
	if file then
		local text = file:read("a");
		file:close();
		if text ~= last_text then
			local state = json.decode(text);
			if state then
				last_text = text;
				senders = state.senders or {};
				apply(state.rooms or {});
				say(state.said or {});
			end
		end
	end
	return 0.5;
end

module:add_timer(0, check);
