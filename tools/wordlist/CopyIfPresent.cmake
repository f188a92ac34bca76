# Copies FROM to TO when FROM exists; says so when it does not.
if(EXISTS "${FROM}")
  file(COPY_FILE "${FROM}" "${TO}")
else()
  message(WARNING "No word list at ${FROM}: build the native build first to ship OVWRD.TPS with the 32-bit program.")
endif()
