-- Checks a chat login against the credential that the game server derives for each account. Nothing here holds a
-- credential: each is a keyed digest of the account's name, made again and compared on each login.
local hashes = require "util.hashes";
local new_sasl = require "util.sasl".new;

local secret_file = module:get_option_string("sandbox_chat_secret_file");
local secret;
do
	local file = assert(io.open(secret_file, "rb"), "The chat secret cannot be read");
	secret = file:read("a");
	file:close();
end

local function credential_of(username)
	return hashes.hmac_sha256(secret, username, true);
end

local function valid_name(username)
	return type(username) == "string" and username:match("^[pb]%d+$") ~= nil;
end

local provider = {};

function provider.test_password(username, password)
	if not valid_name(username) or type(password) ~= "string" then
		return nil, "Auth failed. Invalid username or password.";
	end
	if hashes.equals(credential_of(username), password) then
		return true;
	end
	return nil, "Auth failed. Invalid username or password.";
end

function provider.get_password()
	return nil, "Passwords are not kept";
end

function provider.set_password()
	return nil, "The game server sets the credentials";
end

function provider.user_exists(username)
	return valid_name(username);
end

function provider.create_user()
	return nil, "The game server makes the accounts";
end

function provider.delete_user()
	return nil, "The game server makes the accounts";
end

function provider.users()
	return function() return nil; end;
end

function provider.get_sasl_handler()
	return new_sasl(module.host, {
		plain_test = function(_, username, password)
			return provider.test_password(username, password), true;
		end;
	});
end

module:provides("auth", provider);
