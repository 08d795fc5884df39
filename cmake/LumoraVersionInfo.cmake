# lumora_embed_version_info(<target>): gives the program the version block
# ("ProductVersion", "FileVersion", "Stand") that GetVersionInfo reads back from the file.
function(lumora_embed_version_info target)
  # Filled in with the support library.
endfunction()
